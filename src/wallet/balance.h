#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Node;
}

namespace wallet {

// The text form of a balance: the single-precision general form (250, 12.5, 0, 1E+07), the same
// text the profile store keeps.
std::string BalanceText(float value);

// The menu's balance labels: every label that shows the deposit, the winnings or their sum.
// Each operation reads the balance afresh from the readers it was given and skips labels whose
// panel is gone.
class BalanceLabels {
  public:
    using Label = std::weak_ptr<engine::Node*>;
    using Reader = std::function<float()>;

    BalanceLabels(Reader mainBalance, Reader winBalance);

    std::vector<Label> txtMainBalance;
    std::vector<Label> txtWinBalance;
    std::vector<Label> txtTotalBalance;

    void SetUserWinBalance() const;
    void SetUserMainBalance() const;
    void setUserComboBalance() const;
    // Winnings, deposit, combined, in that order.
    void SetAll() const;

  private:
    Reader mainBalance_;
    Reader winBalance_;
};

}  // namespace wallet
