#pragma once

#include "net/api_answer.h"

namespace account {

using net::ApiAnswer;
using net::FieldBool;
using net::FieldFloat;
using net::FieldInt;
using net::FieldText;
using net::JsonText;
using net::ReadApiAnswer;

}  // namespace account
