#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/geometry.h"

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

namespace wallet {

// The colours of amounts and status words.
inline constexpr engine::Color kHistoryGreen{0, 255, 0, 255};
inline constexpr engine::Color kHistoryRed{255, 0, 0, 255};
inline constexpr engine::Color kHistoryYellow{255, 235, 4, 255};
inline constexpr engine::Color kHistoryWhite{255, 255, 255, 255};

// One row widget of each history; `Parent` is the row's own object, shown or hidden whole.
struct TRecords {
    engine::Node* Parent = nullptr;
    engine::Text* txtNo = nullptr;
    engine::Text* txtDatetime = nullptr;
    engine::Text* txtCreditDebit = nullptr;
    engine::Text* txtStatus = nullptr;
    engine::Button* btnview = nullptr;
};

struct GRecords {
    engine::Node* Parent = nullptr;
    engine::Text* txtgamecode = nullptr;
    engine::Text* txtmatchamount = nullptr;
    engine::Text* txtwinlossamount = nullptr;
    engine::Text* txtdatetime = nullptr;
};

struct RRecords {
    engine::Node* Parent = nullptr;
    engine::Text* txtno = nullptr;
    engine::Text* txtplayernameid = nullptr;
    engine::Text* txtmatches = nullptr;
    engine::Text* txtamount = nullptr;
};

struct WRecords {
    engine::Node* Parent = nullptr;
    engine::Text* txtno = nullptr;
    engine::Text* txtdatetime = nullptr;
    engine::Text* txtmode = nullptr;
    engine::Text* txtamount = nullptr;
    engine::Text* txtstatus = nullptr;
};

// The row templates: a new row inside `container`.
TRecords TransPrefab(engine::Node& container);
GRecords RecordPrefab(engine::Node& container);
RRecords ReferPrefab(engine::Node& container);
WRecords WithdrwalPrefab(engine::Node& container);

// Row fillers: one entry object of the list's answer into one row.
void SetTransactionData(const TRecords& row, const nlohmann::json& entry);
void SetGameData(const GRecords& row, const nlohmann::json& entry);
void SetRefrealData(const RRecords& row, const nlohmann::json& entry);
void SetWithdrwalData(const WRecords& row, const nlohmann::json& entry);

// "S" Success, "P" Pending, "F" Failed and, where `rejected` is allowed, "R" Rejected, with their
// colours; any other code leaves the label as it was.
void SetStatusLabel(engine::Text& label, const std::string& code, bool rejectedAllowed);
// The transaction type word ("G" GAME, "REF" REFERRAL, ...); nullopt for an unknown code.
std::optional<std::string> TransactionTypeText(const std::string& code);
// `created_at` (milliseconds since 1970 UTC, text or number) as local "dd/MM/yyyy hh:mm tt";
// "--" when it is not a count of milliseconds.
std::string HistoryDateText(const nlohmann::json& createdAt);

// A coloured amount: the text to show and its colour.
struct AmountLook {
    std::string text;
    engine::Color color;
};
// Rows: below 0 as sent in red; otherwise "+" and the amount in green (`zeroWhite`: exactly 0
// in white, as the game rows show it).
AmountLook RowAmount(const nlohmann::json& amount, bool zeroWhite = false);
// The detail view: exactly 0 is "0" in white; below 0 as sent in red; above 0 "+" in green.
AmountLook DetailAmount(const nlohmann::json& amount);

}  // namespace wallet
