#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "account/api_answer.h"

// Any body: the envelope reader answers, never throws or crashes, and a usable answer is an
// object with its status read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string body(reinterpret_cast<const char*>(data), size);
    account::ApiAnswer answer = account::ReadApiAnswer(200, body, "");
    if (answer.Usable()) {
        if (!answer.raw.is_object()) {
            std::abort();
        }
        account::FieldFloat(answer.data, "main_wallet");
        account::FieldBool(answer.data, "email_verified");
        account::FieldText(answer.data, "name");
    }
    return 0;
}
