// The message of the error a call raises, for tests that compare exact error texts.
#pragma once

#include <QString>

namespace kt::test {

// The message() of the Error that call raises; "<no error>" when it raises nothing.
template <typename Error, typename Call>
QString errorMessageOf(Call&& call)
{
    try {
        call();
    } catch (const Error& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

}  // namespace kt::test
