/*
 * Writes balances into the menu's text labels: a reader supplies the current amount, it is
 * formatted once, and that text goes to every label in the list that can still be locked.
 */
#include "wallet/balance.h"

#include <utility>

#include "engine/number_text.h"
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
    return engine::FloatToText(value);
}

BalanceLabels::BalanceLabels(Reader mainBalance, Reader winBalance)
    : mainBalance_(std::move(mainBalance)), winBalance_(std::move(winBalance)) {}

void BalanceLabels::SetUserWinBalance() const {
    SetLabels(txtWinBalance, BalanceText(winBalance_()));
}

void BalanceLabels::SetUserMainBalance() const {
    SetLabels(txtMainBalance, BalanceText(mainBalance_()));
}

void BalanceLabels::setUserComboBalance() const {
    // Sums the two amounts before formatting; both readers are called again, so the total does not
    // depend on the other labels.
    SetLabels(txtTotalBalance, BalanceText(mainBalance_() + winBalance_()));
}

void BalanceLabels::SetAll() const {
    SetUserWinBalance();
    SetUserMainBalance();
    setUserComboBalance();
}

}  // namespace wallet
