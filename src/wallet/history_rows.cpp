/*
 * Builds the rows of four history lists and fills them from JSON entries. A prefab function adds a
 * row with its labels to a container and returns pointers to them; the matching Set function then
 * reads an entry and writes through those pointers. Signed amounts are judged first to pick a
 * prefix and colour, and dates pass through the local-time conversion. The fillers do not write
 * the row number labels.
 */
#include "wallet/history_rows.h"

#include <algorithm>
#include <cctype>

#include "engine/button.h"
#include "engine/number_text.h"
#include "engine/text.h"
#include "net/api_answer.h"
#include "ui/menu_style.h"
#include "wallet/extension_methods.h"

namespace wallet {

using namespace ui::style;

namespace {

constexpr float kRowWidth = kWidth - 2 * 40;
constexpr float kRowHeight = 130;
constexpr const char* kDatePattern = "dd/MM/yyyy hh:mm tt";

engine::Node* MakeRow(engine::Node& container, const std::string& name) {
    auto* row = container.Add<engine::Node>(name);
    row->SetRect({0, 0, kRowWidth, kRowHeight});
    row->SetColor({255, 255, 255, 18});
    row->cornerRadius = 22;
    return row;
}

engine::Text* Cell(engine::Node& row, const std::string& name, float x, float width,
                   engine::TextAlign align = engine::TextAlign::Center, bool bold = false) {
    return MakeText(row, name, "", {x, 0, width, kRowHeight}, kInfoFont, kOnDark, align, bold);
}

std::string Field(const nlohmann::json& entry, const char* key) {
    return net::FieldText(entry, key).value_or("");
}

const nlohmann::json& Member(const nlohmann::json& entry, const char* key) {
    // A shared null lets the function return a reference in every case; a found member refers into
    // `entry`, which must outlive its use.
    static const nlohmann::json kNull;
    if (!entry.is_object()) {
        return kNull;
    }
    auto it = entry.find(key);
    return it == entry.end() ? kNull : *it;
}

// The sign of an amount: whole numbers as the fillers expect, decimals read as such; nullopt
// for anything that is no number.
std::optional<int> Sign(const std::string& text) {
    // The two comparisons subtract to 1, 0 or -1; the decimal reading is tried only if the integer
    // one fails.
    if (auto whole = engine::ParseInt(text)) {
        return (*whole > 0) - (*whole < 0);
    }
    if (auto number = engine::ParseFloat(text)) {
        return (*number > 0) - (*number < 0);
    }
    return std::nullopt;
}

void Show(engine::Text* label, const AmountLook& look) {
    label->text = look.text;
    label->textColor = look.color;
}

std::string Upper(std::string text) {
    // The unsigned char matters: toupper is undefined for negative char values, such as bytes of
    // non-ASCII text may be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

AmountLook RowAmount(const nlohmann::json& amount, bool zeroWhite) {
    std::string text = net::JsonText(amount);
    std::optional<int> sign = Sign(text);
    // Text that is no number passes through unchanged in white.
    if (!sign) {
        return {text, kHistoryWhite};
    }
    if (*sign < 0) {
        return {text, kHistoryRed};
    }
    // A negative number already carries its minus, so a sign is added only here; zero gets one
    // too, so "0" becomes "+0", in white or green by `zeroWhite`.
    return {"+" + text, *sign == 0 && zeroWhite ? kHistoryWhite : kHistoryGreen};
}

AmountLook DetailAmount(const nlohmann::json& amount) {
    std::string text = net::JsonText(amount);
    std::optional<int> sign = Sign(text);
    if (!sign) {
        return {text, kHistoryWhite};
    }
    // Unlike in a row, zero has no plus here and becomes a bare "0" however it was written.
    if (*sign == 0) {
        return {"0", kHistoryWhite};
    }
    return *sign < 0 ? AmountLook{text, kHistoryRed} : AmountLook{"+" + text, kHistoryGreen};
}

void SetStatusLabel(engine::Text& label, const std::string& code, bool rejectedAllowed) {
    // A code outside these branches, including "R" where it is not allowed, leaves the label's
    // text and colour as they were; a fresh cell stays blank.
    if (code == "S") {
        label.text = "Success";
        label.textColor = kHistoryGreen;
    } else if (code == "P") {
        label.text = "Pending";
        label.textColor = kHistoryYellow;
    } else if (code == "F") {
        label.text = "Failed";
        label.textColor = kHistoryRed;
    } else if (code == "R" && rejectedAllowed) {
        label.text = "Rejected";
        label.textColor = kHistoryRed;
    }
}

std::optional<std::string> TransactionTypeText(const std::string& code) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {"A", "ADMIN"}, {"G", "GAME"},   {"P", "PAYTM"}, {"REF", "REFERRAL"},
        {"B", "BONUS"}, {"R", "REFUND"}, {"O", "OTHER"},
    };
    // Codes are compared exactly, so "ref" or an unlisted code yields nullopt and the caller picks
    // the wording.
    for (const auto& [c, text] : kTypes) {
        if (code == c) {
            return text;
        }
    }
    return std::nullopt;
}

std::string HistoryDateText(const nlohmann::json& createdAt) {
    // The string argument selects the parsing overload, which gives nullopt when the text is not a
    // 64-bit integer.
    auto date = ExtensionMethods::FromUnixTime(net::JsonText(createdAt));
    return date ? date->Format(kDatePattern) : "--";
}

TRecords TransPrefab(engine::Node& container) {
    TRecords row;
    row.Parent = MakeRow(container, "TransRow");
    row.txtNo = Cell(*row.Parent, "txtNo", 10, 80);
    row.txtDatetime = Cell(*row.Parent, "txtDatetime", 90, 360);
    row.txtCreditDebit =
        Cell(*row.Parent, "txtCreditDebit", 450, 190, engine::TextAlign::Center, true);
    row.txtStatus = Cell(*row.Parent, "txtStatus", 640, 180);
    // Columns adjoin: 10 + 80 = 90, then 450, 640 and 820. The button is set from the right edge
    // with 20 left over, and 25 + 80 + 25 fills the row's 130.
    row.btnview = MakeButton(*row.Parent, "btnview", "VIEW", "Action_TransDetail_Open",
                             {kRowWidth - 170, 25, 150, 80}, ButtonKind::Quiet);
    return row;
}

GRecords RecordPrefab(engine::Node& container) {
    GRecords row;
    row.Parent = MakeRow(container, "RecordRow");
    row.txtgamecode = Cell(*row.Parent, "txtgamecode", 10, 270, engine::TextAlign::Center, true);
    row.txtmatchamount = Cell(*row.Parent, "txtmatchamount", 280, 170);
    row.txtwinlossamount =
        Cell(*row.Parent, "txtwinlossamount", 450, 190, engine::TextAlign::Center, true);
    // Starting at 640 with a width 650 short of the row leaves a margin of 10 at the right.
    row.txtdatetime = Cell(*row.Parent, "txtdatetime", 640, kRowWidth - 650);
    return row;
}

RRecords ReferPrefab(engine::Node& container) {
    RRecords row;
    row.Parent = MakeRow(container, "ReferRow");
    row.txtno = Cell(*row.Parent, "txtno", 10, 80);
    row.txtplayernameid = Cell(*row.Parent, "txtplayernameid", 90, 400, engine::TextAlign::Left);
    row.txtmatches = Cell(*row.Parent, "txtmatches", 490, 250);
    row.txtamount =
        Cell(*row.Parent, "txtamount", 740, kRowWidth - 750, engine::TextAlign::Center, true);
    return row;
}

WRecords WithdrwalPrefab(engine::Node& container) {
    WRecords row;
    row.Parent = MakeRow(container, "WithdrwalRow");
    row.txtno = Cell(*row.Parent, "txtno", 10, 70);
    row.txtdatetime = Cell(*row.Parent, "txtdatetime", 80, 340);
    row.txtmode = Cell(*row.Parent, "txtmode", 420, 190);
    row.txtamount = Cell(*row.Parent, "txtamount", 610, 160, engine::TextAlign::Center, true);
    row.txtstatus = Cell(*row.Parent, "txtstatus", 770, kRowWidth - 780);
    return row;
}

void SetTransactionData(const TRecords& row, const nlohmann::json& entry) {
    SetStatusLabel(*row.txtStatus, Field(entry, "status"), false);
    Show(row.txtCreditDebit, RowAmount(Member(entry, "txn_amount")));
    row.txtDatetime->text = HistoryDateText(Member(entry, "created_at"));
}

void SetGameData(const GRecords& row, const nlohmann::json& entry) {
    row.txtgamecode->text = Field(entry, "room");
    row.txtmatchamount->text = Field(entry, "fees");
    // A zero result is neutral here: "+0" in white.
    Show(row.txtwinlossamount, RowAmount(Member(entry, "pl"), true));
    const nlohmann::json& created = Member(entry, "created_at");
    // The type is checked first because get_ref throws on a value of another type. Only the text
    // "0" is singled out as no date; a number 0 goes on to the conversion.
    row.txtdatetime->text = created.is_string() && created.get_ref<const std::string&>() == "0"
                                ? "--"
                                : HistoryDateText(created);
}

void SetRefrealData(const RRecords& row, const nlohmann::json& entry) {
    row.txtplayernameid->text = Field(entry, "name");
    row.txtmatches->text = Field(entry, "numeric_id");
    row.txtamount->text = Field(entry, "amount");
}

void SetWithdrwalData(const WRecords& row, const nlohmann::json& entry) {
    // Withdrawals can be rejected, so "R" is accepted here, unlike for transactions.
    SetStatusLabel(*row.txtstatus, Field(entry, "status"), true);
    row.txtmode->text = Upper(Field(entry, "mode"));
    row.txtamount->text = Field(entry, "amount");
    row.txtdatetime->text = HistoryDateText(Member(entry, "created_at"));
}

}  // namespace wallet
