/*
 * Keeps one installed company-name provider, asks it on each call and capitalises its answer;
 * without a provider the name is an empty string.
 */
#include "platform/print/ReportCompany.h"

namespace {
TCompanyNameProvider &provider()
{
    static TCompanyNameProvider p;
    return p;
}
} // namespace

TCompanyNameProvider SetCompanyNameProvider(TCompanyNameProvider p)
{
    TCompanyNameProvider old = std::move(provider());
    provider() = std::move(p);
    return old;
}

QString ReportCompanyName()
{
    return provider() ? provider()().toUpper() : QString();
}
