/*
 * Checks how balances are turned into text and written to their labels. BalanceText gives a float
 * at most seven significant digits; BalanceLabels calls its getters on each SetAll and writes the
 * deposit, the winnings and their sum to lists of weakly held labels. Labels may be destroyed
 * between calls, so SetAll has to pass over references that have expired.
 */
#include "wallet/balance.h"

#include <gtest/gtest.h>

#include "engine/text.h"

namespace {

TEST(BalanceTextTest, SinglePrecisionGeneralForm) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {250.0f, "250"},
        {12.5f, "12.5"},
        {0.0f, "0"},
        {-0.0f, "0"},
        {1e7f, "1E+07"},
        {9999999.0f, "9999999"},
        {14.75f, "14.75"},
        {0.1f, "0.1"},
        {1234.5678f, "1234.568"},
        {-3.25f, "-3.25"},
        {0.0001f, "0.0001"},
        {0.00001f, "1E-05"},
        {123456789.0f, "1.234568E+08"},
    };
    // Plain digits are used from 0.0001 to just below 1E+07, the exponent form outside that range.
    // 1234.5678 is rounded to 1234.568, and negative zero loses its sign.
    for (const auto& c : cases) {
        EXPECT_EQ(wallet::BalanceText(c.value), c.text) << c.value;
    }
}

TEST(BalanceLabelsTest, LabelsShowTheBalancesReadAfreshAndSkipDestroyedOnes) {
    float deposit = 0;
    float winnings = 0;
    engine::Node root{"root"};
    auto* menuMain = root.Add<engine::Text>("txtMain");
    auto* panel = root.Add<engine::Node>("WalletPanel");
    auto* panelMain = panel->Add<engine::Text>("txtMain");
    auto* win = root.Add<engine::Text>("txtWin");
    auto* total = root.Add<engine::Text>("txtTotal");
    wallet::BalanceLabels labels([&] { return deposit; }, [&] { return winnings; });
    labels.txtMainBalance = {panelMain->Weak(), menuMain->Weak()};
    labels.txtWinBalance = {win->Weak()};
    labels.txtTotalBalance = {total->Weak()};

    labels.SetAll();
    EXPECT_EQ(menuMain->text, "0");
    EXPECT_EQ(win->text, "0");
    EXPECT_EQ(total->text, "0");

    deposit = 10.5f;
    winnings = 4.25f;
    root.DestroyChildren();
    menuMain = root.Add<engine::Text>("txtMain");
    // The two expired references stay in the list ahead of the live one, so SetAll must skip them
    // and go on rather than stop.
    labels.txtMainBalance.push_back(menuMain->Weak());
    labels.SetAll();
    EXPECT_EQ(menuMain->text, "10.5");

    win = root.Add<engine::Text>("txtWin");
    total = root.Add<engine::Text>("txtTotal");
    labels.txtWinBalance = {win->Weak()};
    labels.txtTotalBalance = {total->Weak()};
    labels.SetAll();
    EXPECT_EQ(win->text, "4.25");
    EXPECT_EQ(total->text, "14.75");
}

}  // namespace
