#pragma once

#include "platform/Workspace.h"

#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QUrl>

#include <memory>

// A workspace that notes what it was asked to open or reveal and shows nothing, in place of the
// system's for the life of the object.
class RecordingWorkspace : public Workspace
{
public:
    static std::shared_ptr<RecordingWorkspace> install()
    {
        auto workspace = std::make_shared<RecordingWorkspace>();
        Workspace::set(workspace);
        return workspace;
    }
    ~RecordingWorkspace() override = default;

    QStringList runningApplicationIdentifiers() override { return {}; }
    void open(const QUrl &url) override { opened.append(url); }
    void reveal(const QString &path) override { revealed.append(path); }
    void openTerminal(const QString &path) override
    {
        QMutexLocker lock(&mutex);
        terminals.append(path);
    }
    void openWithApplication(const QString &name, const QStringList &, const QString &path) override
    {
        QMutexLocker lock(&mutex);
        openedWith.append({name, path});
    }
    bool hasApplication(const QString &name, const QStringList &) override { return installed.contains(name); }

    bool launch(const QString &program, const QStringList &arguments) override
    {
        launched.append(QStringList{program} + arguments);
        return launchSucceeds;
    }

    QList<QUrl> opened;
    QStringList revealed;
    // Each launch: the program, then its arguments.
    QList<QStringList> launched;
    bool launchSucceeds = true;
    // Filled from workers.
    QMutex mutex;
    QStringList terminals;
    QList<QPair<QString, QString>> openedWith;
    QStringList installed;
};
