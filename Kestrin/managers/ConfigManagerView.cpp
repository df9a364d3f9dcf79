#include "managers/ConfigManagerView.h"

#include "foundation/Async.h"
#include "php/PhpEnvironments.h"

#include <QPointer>

namespace {

std::optional<QString> linkedVersion()
{
    const auto install = PhpEnvironments::shared().currentInstall();
    if (install && install->version())
        return install->version()->shortText();
    return std::nullopt;
}

} // namespace

ConfigManagerView::ConfigManagerView(QObject *parent) : QObject(parent) {}

QStringList ConfigManagerView::keys()
{
    return {QStringLiteral("memory_limit"), QStringLiteral("post_max_size"), QStringLiteral("upload_max_filesize")};
}

void ConfigManagerView::refreshIfNeeded()
{
    if (m_loading)
        return;
    if (!m_loaded || linkedVersion() != m_shownVersion)
        reload();
}

void ConfigManagerView::reload()
{
    for (auto *row : m_rows)
        row->flush();
    m_loading = true;
    emit rowsChanged();
    QPointer<ConfigManagerView> self(this);
    Async::run(
        [] {
            QList<std::shared_ptr<BytePhpPreference>> preferences;
            for (const auto &key : keys())
                preferences.append(std::make_shared<BytePhpPreference>(key));
            return preferences;
        },
        [self](QList<std::shared_ptr<BytePhpPreference>> preferences) {
            if (!self)
                return;
            qDeleteAll(self->m_rows);
            self->m_rows.clear();
            for (const auto &preference : preferences)
                self->m_rows.append(new ByteLimitView(preference, self));
            const auto install = preferences.isEmpty() ? nullptr : preferences.first()->installation;
            self->m_shownVersion = install && install->version() ? std::optional(install->version()->shortText()) : std::nullopt;
            self->m_loading = false;
            self->m_loaded = true;
            emit self->rowsChanged();
        },
        [self](const KestrinError &) {
            if (!self)
                return;
            self->m_loading = false;
            emit self->rowsChanged();
        });
}
