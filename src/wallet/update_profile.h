#pragma once

#include <functional>

#include "engine/task.h"
#include "engine/task_scope.h"
#include "wallet/wallet_services.h"

namespace engine {
class InputField;
class Node;
class Text;
}  // namespace engine

namespace wallet {

// The full-name and address forms a payout needs: shown in front of the withdrawal chooser
// while the profile lacks a valid name or address, and leading on to the chooser once the
// server has accepted what was missing.
class UpdateProfile {
  public:
    // `showChooser` shows the withdrawal chooser.
    UpdateProfile(engine::Node& root, WalletServices services, std::function<void()> showChooser);
    ~UpdateProfile();
    UpdateProfile(const UpdateProfile&) = delete;
    UpdateProfile& operator=(const UpdateProfile&) = delete;

    static UpdateProfile* Instance;

    void ShowName();
    void HideName();
    void ShowAddress();
    void HideAddress();
    void OnUpdateNameButtonClick();
    void OnUpdateAddressButtonClick();
    void OnCloseNameButtonClick();
    void OnCloseAddressButtonClick();

    // The overlay that holds both forms.
    engine::Node* canvas = nullptr;
    engine::Node* updateNameUI = nullptr;
    engine::InputField* inpName = nullptr;
    engine::Text* messageName = nullptr;
    engine::Node* updateAddressUI = nullptr;
    engine::InputField* inpAddressLine_1 = nullptr;
    engine::InputField* inpAddressLine_2 = nullptr;
    engine::InputField* inpCity = nullptr;
    engine::InputField* inpState = nullptr;
    engine::InputField* inpPincode = nullptr;
    engine::Text* messageAddress = nullptr;

  private:
    void BuildLayout(engine::Node& root);
    engine::Task UpdateNameProcess();
    engine::Task UpdateAddressProcess();
    // Stores the two flags of a success answer, where present.
    void StoreFlags(const nlohmann::json& data);

    WalletServices services_;
    std::function<void()> showChooser_;
    // A form's request is waiting: a second tap sends nothing.
    bool waiting_ = false;
    engine::TaskScope tasks_;
};

}  // namespace wallet
