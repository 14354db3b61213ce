#include "submit/SubmitRequest.h"

// Letter case is ignored for ASCII letters only, so no other script's letter can fold into
// "POST".
bool isPost(const QString &method)
{
    static constexpr char16_t kPost[] = u"POST";
    if (method.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        char16_t c = method.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            c = char16_t(c - u'a' + u'A');
        if (c != kPost[i])
            return false;
    }
    return true;
}

SubmitRequest buildSubmitRequest(const QString &method, const QString &action, const QString &data)
{
    if (isPost(method))
        return {QStringLiteral("POST"), action, data};
    return {QStringLiteral("GET"), action + u'?' + data, QString()};
}

bool isSendable(const QString &action, const QString &data)
{
    return !action.isEmpty() && !data.isEmpty();
}
