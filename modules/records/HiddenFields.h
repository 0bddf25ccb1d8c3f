#pragma once
// Fields of service records that hold credentials. They are never a column of
// a shown table nor of any file written from service records (list exports,
// folder lists, PDF lists).
#include <string>

namespace records
{

// "password", "token", "usertoken" and "apptoken", in any case.
bool isHiddenField(const std::string &key);

} // namespace records
