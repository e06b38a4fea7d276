#pragma once

#include <vector>

#include <nlohmann/json.hpp>

#include "engine/task.h"
#include "engine/task_scope.h"
#include "wallet/history_rows.h"
#include "wallet/wallet_services.h"

namespace engine {
class ScrollView;
}

namespace wallet {

class BalanceLabels;

// The account panel of the main menu and its four histories: wallet transactions (each with a
// detail view), played games, referred players and withdrawal requests. Every list is fetched
// afresh when its panel opens; its row widgets are made on demand and reused, row i showing
// entry i, newest first.
class MyAccount {
  public:
    // Builds the panels (hidden) under `root`; the account panel's balance labels join
    // `balances` when one is given.
    MyAccount(engine::Node& root, WalletServices services, BalanceLabels* balances);
    ~MyAccount();
    MyAccount(const MyAccount&) = delete;
    MyAccount& operator=(const MyAccount&) = delete;

    void Action_MyAccount_Open();
    void Action_MyAccount_Close();
    void Action_MyTrans_Open();
    void Action_MyTrans_Close();
    void Action_Records_Open();
    void Action_Records_Close();
    void Action_Refral_Open();
    void Action_Refral_Close();
    void Action_Withdrwal_Rec_Open();
    void Action_Withdrwal_Rec_Close();
    void Action_TransDetail_Open(size_t id);
    void Action_TransDetail_Close();

    engine::Node* MyAccountUI = nullptr;
    engine::Node* MyTransactionUI = nullptr;
    engine::Node* RecordUI = nullptr;
    engine::Node* MyRefralUI = nullptr;
    engine::Node* MyWithdrwalUI = nullptr;
    engine::Node* TransDetailUI = nullptr;
    // The ways to the other money screens, bound by the menu.
    engine::Button* btnAddMoney = nullptr;
    engine::Button* btnWithdraw = nullptr;

    // The scrolling lists; each container is its list's scroll content.
    engine::ScrollView* TransScroll = nullptr;
    engine::ScrollView* RecordScroll = nullptr;
    engine::ScrollView* ReferScroll = nullptr;
    engine::ScrollView* WithdrwalScroll = nullptr;
    engine::Node* TransParent = nullptr;
    engine::Node* RecordParent = nullptr;
    engine::Node* ReferParent = nullptr;
    engine::Node* WithdrwalParent = nullptr;
    std::vector<TRecords> TransacationElements;
    std::vector<GRecords> RecordsElement;
    std::vector<RRecords> RefralElements;
    std::vector<WRecords> WithdrwalElements;
    // The entries of the last successful transactions answer, in display order.
    std::vector<nlohmann::json> TransactionRecord;

    engine::Text* txttransType = nullptr;
    engine::Text* txttransStatus = nullptr;
    engine::Text* txttrnasamount = nullptr;
    engine::Text* txttransmainamount = nullptr;
    engine::Text* txttranswinamount = nullptr;

    engine::Task LoadMyransaction();
    engine::Task LoadGameRecords();
    engine::Task LoadRefral();
    engine::Task LoadMyWithdrwal();

  private:
    template <typename Row>
    struct List;
    template <typename Row>
    engine::Task Load(List<Row> list);
    void BuildLayout(engine::Node& root, BalanceLabels* balances);

    WalletServices services_;
    engine::TaskScope tasks_;
};

}  // namespace wallet
