#pragma once

// What the window tests share: a core object over a data directory in a temporary folder, the
// settings store beside it, a loopback server, and the boxes the windows ask.

#include "EventWaits.h"
#include "Fixtures.h"
#include "LoopbackServer.h"
#include "app/clsMain.h"
#include "ui/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

namespace WindowTestKit {

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(bytes) == bytes.size();
}

// Shows a window and makes it the active one, so its access keys work.
inline bool showActive(QWidget &window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// A data directory with the bundled lists, a settings store and the core object over them.
struct Desk {
    explicit Desk(bool makeCore = true)
    {
        QStandardPaths::setTestModeEnabled(true);
        data = dir.path() + QStringLiteral("/data/");
        QDir().mkpath(data);
        Fixtures::copyBundledLists(data);
        writeBytes(data + QStringLiteral("catqvr.dat"),
                   "[Alpha]\r\nBusiness=biz\r\nOther=misc\r\nGeneral+Interest=gi\r\n");
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("Quorvane.conf")),
                                               QSettings::IniFormat);
        if (makeCore)
            newCore();
    }

    clsMain &newCore()
    {
        core.reset();
        core = std::make_unique<clsMain>(data, *settings);
        core->readPreferences();
        core->display();
        return *core;
    }

    // Engines as lines of the engine data file, loaded as the catalogue and all selected.
    bool selectEngines(const QByteArray &records)
    {
        if (!writeBytes(data + QStringLiteral("engqvr.dat"), records)
            || !core->loadEngines(QStringLiteral("Business"), QStringLiteral("General Interest")))
            return false;
        core->selection().selectAllEngines();
        return true;
    }

    QString stored(const QString &key) const
    {
        settings->sync();
        return settings->value(QStringLiteral("Preference/") + key).toString();
    }

    QTemporaryDir dir;
    QString data;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<clsMain> core;
};

// Answers the boxes in place of the user and keeps what they said.
struct Boxes {
    Boxes()
    {
        Prompt::setBoxAnswerer([this](const Prompt::Box &box) {
            asked.append(box);
            if (onBox)
                onBox(box);
            return answer;
        });
    }
    ~Boxes() { Prompt::setBoxAnswerer({}); }

    QStringList texts() const
    {
        QStringList out;
        for (const Prompt::Box &box : asked)
            out << box.text;
        return out;
    }

    QList<Prompt::Box> asked;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
    std::function<void(const Prompt::Box &)> onBox;
};

// Clicks a button of each real message box as it comes up, in turn, and keeps what the boxes said.
struct RealBoxClicker {
    explicit RealBoxClicker(QMessageBox::StandardButton button)
        : RealBoxClicker(QList {button})
    { }
    explicit RealBoxClicker(QList<QMessageBox::StandardButton> buttons)
        : m_buttons(std::move(buttons))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || box == m_last || m_buttons.isEmpty())
                return;
            m_last = box;
            text = box->text();
            title = box->windowTitle();
            texts << text;
            if (QAbstractButton *b = box->button(m_buttons.takeFirst()))
                b->click();
        });
        m_timer.start();
    }

    QString text;
    QString title;
    QStringList texts;

private:
    QList<QMessageBox::StandardButton> m_buttons;
    QPointer<QMessageBox> m_last;
    QTimer m_timer;
};

} // namespace WindowTestKit
