#pragma once

#include <QString>
#include <functional>

// Every report heading carries the current company's name in capitals. The
// start-up data module that knows the name installs a provider; until then
// headings read an empty name.
using TCompanyNameProvider = std::function<QString()>;
TCompanyNameProvider SetCompanyNameProvider(TCompanyNameProvider provider);
// The company's name in capitals.
QString ReportCompanyName();
