#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <spdlog/spdlog.h>

#include "account/login_profile.h"
#include "net/api_answer.h"

// Any body: the envelope reader answers, never throws or crashes; a usable answer is an object
// with its status read and a message of bounded length, and a profile record read from it under
// any rules keeps every value within its bounds.
namespace {

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void CheckText(const std::optional<std::string>& text) {
    Check(!text || text->size() <= 4096);
}

void CheckRecord(const nlohmann::json& data, const account::ProfileRecordRules& rules) {
    std::string reason;
    auto record = account::ReadProfileRecord(data, rules, &reason);
    if (!record) {
        Check(!reason.empty());
        return;
    }
    for (const auto* text :
         {&record->token, &record->username, &record->name, &record->profilepic,
          &record->referral_code, &record->email, &record->mobileno, &record->numeric_id}) {
        CheckText(*text);
    }
    for (const auto* balance : {&record->main_wallet, &record->win_wallet}) {
        Check(!*balance || (**balance >= -1e10f && **balance <= 1e10f));
    }
    for (const auto* count : {&record->total_match, &record->total_win}) {
        Check(!*count || **count >= 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The readers log what they refuse; a million refusals are no news.
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    net::ApiAnswer answer = net::ReadApiAnswer(200, body, "");
    if (answer.Usable()) {
        Check(answer.raw.is_object());
        Check(answer.message.size() <= 2000);
        net::FieldFloat(answer.data, "main_wallet");
        net::FieldBool(answer.data, "email_verified");
        net::FieldText(answer.data, "name");
        for (const auto* rules :
             {&account::ProfileRecordRules::Start(), &account::ProfileRecordRules::Login(),
              &account::ProfileRecordRules::Refresh(), &account::ProfileRecordRules::Facebook(),
              &account::ProfileRecordRules::OtpVerify()}) {
            CheckRecord(answer.data, *rules);
        }
    }
    return 0;
}
