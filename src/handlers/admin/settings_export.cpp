#include "handlers/admin/settings_export.h"

#include <QFileInfo>

#include "core/settings_store.h"
#include "handlers/admin/admin_handlers.h"
#include "handlers/admin/admin_request.h"

namespace tcpsrv {
namespace {

const QChar kSectionSeparator = QLatin1Char('/');

bool isPasswordKey(const QString& key) {
    return key.contains(QLatin1String("PWD"), Qt::CaseInsensitive) ||
           key.contains(QLatin1String("PASSWORD"), Qt::CaseInsensitive);
}

// A part of a row as the reply carries it: no character of code 0, and none of the reply's
// delimiters (TAB, ";", the terminator), which become blanks.
QString rowText(QString text) {
    text.remove(QChar(0));
    for (QChar& c : text)
        if (c == QLatin1Char('\t') || c == QLatin1Char(';') || c == QChar(3)) c = QLatin1Char(' ');
    return text;
}

// Walks the sections of one application below `path` in store order: a section that has
// sub-sections gives the entries of those, one without gives its own keys.
void walk(const SettingsStore& settings, const QString& app, const QStringList& sections, const QStringList& path,
          std::vector<QStringList>* rows) {
    QStringList children;
    for (const QString& section : sections) {
        const QStringList parts = section.split(kSectionSeparator);
        if (parts.size() <= path.size()) continue;
        bool below = true;
        for (qsizetype i = 0; below && i < path.size(); ++i) below = parts[i].compare(path[i], Qt::CaseInsensitive) == 0;
        if (below && !children.contains(parts[path.size()], Qt::CaseInsensitive)) children << parts[path.size()];
    }
    if (!children.isEmpty()) {
        for (const QString& child : children) walk(settings, app, sections, path + QStringList{child}, rows);
        return;
    }
    if (path.isEmpty()) return;
    for (const auto& [key, value] : settings.values(app, path.join(kSectionSeparator))) {
        QStringList parts = QStringList{app} + path + QStringList{key, isPasswordKey(key) && !value.isEmpty() ? QStringLiteral("****") : value};
        parts = parts.mid(0, 4);
        for (QString& part : parts) part = rowText(part);
        rows->push_back(parts);
    }
}

}  // namespace

std::vector<QStringList> settingsRows(const SettingsStore& settings) {
    std::vector<QStringList> rows;
    for (const QString& app : settings.applications()) {
        if (app.startsWith(QLatin1String("DI_ZIR")) || app.toUpper().startsWith(QLatin1String("MICROSOFT"))) continue;
        walk(settings, app, settings.sections(app), {}, &rows);
    }
    return rows;
}

bool MsgGetReg(RequestContext& ctx, const QString& body, QString& result) {
    result.clear();
    if (body.size() < 6) {
        result = QStringLiteral("指令格式錯誤");
        return false;
    }
    const QFileInfo store(ctx.settings().file());
    if (store.exists() && !store.isReadable()) {
        result = QStringLiteral("讀取Registry失敗");
        return false;
    }
    const std::vector<QStringList> rows = settingsRows(ctx.settings());
    if (rows.empty()) {
        result = QStringLiteral("無Registry");
        return false;
    }
    const QString& delim = ctx.config->fieldDelim;
    QString text = QStringLiteral("KEY 1\tKEY 2\tKEY 3\tValue") + delim;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) text += delim;
        text += rows[i].join(QLatin1Char('\t'));
    }
    sendAdminReply(ctx, QStringLiteral("fmTCPSrv_MsgGetReg"), QStringLiteral("SCHEMA"), text);
    return true;
}

}  // namespace tcpsrv
