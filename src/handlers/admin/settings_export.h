#pragma once
#include <QStringList>
#include <vector>

namespace tcpsrv {

class SettingsStore;

// The settings store as rows of application, section, key and value, in store order. A
// section with sub-sections ("App/Section/Sub") contributes only the entries of its
// sub-sections, whose rows hold the first four parts of their path. Applications whose name
// begins with "DI_ZIR" or, in any letter case, "MICROSOFT" are left out; values of keys named
// like a password are masked.
std::vector<QStringList> settingsRows(const SettingsStore& settings);

}  // namespace tcpsrv
