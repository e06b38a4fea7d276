#include "wallet/balance.h"

#include "account/game_defaults.h"
#include "account/number_text.h"
#include "engine/text.h"

namespace wallet {

namespace {

void SetLabels(const std::vector<BalanceLabels::Label>& labels, const std::string& text) {
    for (const auto& label : labels) {
        if (auto* node = engine::Node::Lock<engine::Text>(label)) {
            node->text = text;
        }
    }
}

}  // namespace

std::string BalanceText(float value) {
    return account::FloatToText(value);
}

void BalanceLabels::SetUserWinBalance() const {
    SetLabels(txtWinBalance, BalanceText(account::GameDefaults::WINAMOUNT()));
}

void BalanceLabels::SetUserMainBalance() const {
    SetLabels(txtMainBalance, BalanceText(account::GameDefaults::WALLET()));
}

void BalanceLabels::setUserComboBalance() const {
    float combined = account::GameDefaults::WALLET() + account::GameDefaults::WINAMOUNT();
    SetLabels(txtTotalBalance, BalanceText(combined));
}

void BalanceLabels::SetAll() const {
    SetUserWinBalance();
    SetUserMainBalance();
    setUserComboBalance();
}

}  // namespace wallet
