// The registry-style profile store over QSettings. Names compare case-insensitively, as in the
// registry; an existing spelling is kept.
#include "platform/registry_store.h"

#include <QSettings>
#include <QStringList>

#include <mutex>

namespace {

// Held through each whole read or write, so the names below cannot change midway. It is not
// recursive: a function holding it must not call another that locks it.
std::mutex g_regMutex;
std::string g_key = "Quillon-G Applications";
std::string g_profile = "Quillon-G";

// Gives the stored spelling when one matches, else the wanted one: with "Volume" stored, "VOLUME"
// reaches the same entry.
QString Find(const QStringList& names, const char* name) {
    const QString wanted = QString::fromLocal8Bit(name);
    for (const auto& n : names)
        if (n.compare(wanted, Qt::CaseInsensitive) == 0) return n;
    return wanted;
}

// Made anew in each call once the lock is held, so it opens the store the two names stand for at
// that moment.
struct Store {
    QSettings settings{QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(g_key),
                       QString::fromStdString(g_profile)};
    QString Section(const char* section) { return Find(settings.childGroups(), section); }
    // childKeys lists the current group only, and the group is closed again because the returned
    // path counts from the root.
    QString Entry(const QString& section, const char* entry) {
        settings.beginGroup(section);
        const QString e = Find(settings.childKeys(), entry);
        settings.endGroup();
        return section + "/" + e;
    }
};

} // namespace

void SetRegistryKey(const std::string& key, const std::string& profileName) {
    std::lock_guard lock(g_regMutex);
    g_key = key;
    g_profile = profileName;
}

std::string GetRegistryKey() {
    std::lock_guard lock(g_regMutex);
    return g_key;
}

UINT GetProfileInt(const char* section, const char* entry, int def) {
    std::lock_guard lock(g_regMutex);
    Store s;
    const QVariant v = s.settings.value(s.Entry(s.Section(section), entry));
    bool ok = false;
    const int n = v.toInt(&ok);
    // An entry that is missing or is no number gives def.
    return static_cast<UINT>(ok ? n : def);
}

std::string GetProfileString(const char* section, const char* entry, const char* def) {
    std::lock_guard lock(g_regMutex);
    Store s;
    const QVariant v = s.settings.value(s.Entry(s.Section(section), entry));
    return v.isValid() ? v.toString().toStdString() : std::string(def ? def : "");
}

BOOL WriteProfileInt(const char* section, const char* entry, int value) {
    // Takes no lock here, since WriteProfileString does.
    return WriteProfileString(section, entry, std::to_string(value).c_str());
}

BOOL WriteProfileString(const char* section, const char* entry, const char* value) {
    if (!section) return 0;
    std::lock_guard lock(g_regMutex);
    Store s;
    const QString sec = s.Section(section);
    // A null entry removes the whole section, a null value just the one entry.
    if (!entry)
        s.settings.remove(sec);
    else if (!value)
        s.settings.remove(s.Entry(sec, entry));
    else
        s.settings.setValue(s.Entry(sec, entry), QString::fromLocal8Bit(value));
    // Written out now, so that the status below covers errors of the file too.
    s.settings.sync();
    return s.settings.status() == QSettings::NoError ? 1 : 0;
}
