#pragma once

// What the window tests share: a data directory and a settings file of their own, the
// program's start-up over them, and the boxes and file dialogs answered in place of the user.
#include "app/clsMain.h"
#include "ui/Prompt.h"
#include "ui/Startup.h"
#include "ui/frmMain.h"

#include "Fixtures.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// Records every box and answers it with the next queued answer, or with its first button.
class BoxLog
{
public:
    BoxLog()
    {
        Prompt::setBoxAnswerer([this](const Prompt::Box &box) {
            boxes.append(box);
            if (onBox)
                onBox(box);
            if (!answers.isEmpty())
                return answers.takeFirst();
            return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        });
        Prompt::setFileAnswerer([this](const Prompt::FileRequest &request) {
            files.append(request);
            return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
        });
    }
    ~BoxLog()
    {
        Prompt::setBoxAnswerer({});
        Prompt::setFileAnswerer({});
    }
    BoxLog(const BoxLog &) = delete;
    BoxLog &operator=(const BoxLog &) = delete;

    QStringList texts() const
    {
        QStringList list;
        for (const Prompt::Box &box : boxes)
            list.append(box.text);
        return list;
    }

    QList<Prompt::Box> boxes;
    QList<QMessageBox::StandardButton> answers;
    std::function<void(const Prompt::Box &)> onBox;
    QList<Prompt::FileRequest> files;
    QStringList fileAnswers;
};

class MainWindowKit
{
public:
    MainWindowKit()
    {
        data = dir.path() + QStringLiteral("/data/");
        QDir().mkpath(data);
        Fixtures::copyBundledLists(data);
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("Quorvane.conf")),
                                               QSettings::IniFormat);
        // An update started by a test goes nowhere but to this machine.
        settings->setValue(QStringLiteral("Preference/UpdateServer"),
                           QStringLiteral("http://127.0.0.1:9"));
        settings->setValue(QStringLiteral("Preference/TimeOut"), QStringLiteral("5"));
    }

    // Engines "Engine 00" onwards, types in turn engine, directory, news, freelinks; their
    // addresses lead to actionBase (a loopback server in the tests that run).
    void writeEngines(int count, const QString &actionBase = QStringLiteral("http://127.0.0.1:9"))
    {
        static const char *types[] = {"engine", "directory", "news", "freelinks"};
        QByteArray bytes;
        for (int i = 0; i < count; ++i) {
            bytes += "\"Engine " + QByteArray::number(i).rightJustified(2, '0') + "\",\"UK\",\""
                + types[i % 4] + "\",\"N\",\"GET\",\"" + actionBase.toUtf8() + "/e"
                + QByteArray::number(i) + "\",\"u=<url>\"\r\n";
        }
        bytes += "\"END\",\"\",\"\",\"\",\"\",\"\",\"\"\r\n";
        writeFile(QStringLiteral("engqvr.dat"), bytes);
    }

    void writeFile(const QString &name, const QByteArray &bytes)
    {
        QVERIFY(Fixtures::writeBytes(data + name, bytes));
    }

    // A default session with every field filled.
    void writeFullSession(const QString &category = QStringLiteral("Business"),
                          const QByteArray &url = "http://site.example/",
                          const QByteArray &password = "secret")
    {
        writeFile(QStringLiteral("defsess.qvr"),
                  "[Web Site Info]\r\nTitle=My Site\r\nURL=" + url
                      + "\r\nKeyword=a,b\r\n"
                        "Category="
                      + category.toUtf8()
                      + "\r\nYourName=Ann Lee\r\nEmail=ann@site.example\r\n"
                        "Company=Lee Ltd\r\nAddress=1 "
                        "Road\r\nCity=Leeds\r\npostcode=LS1\r\nState=Yorks\r\n"
                        "Country=Germany\r\nPhone=123\r\nFax=456\r\nDescription=A site\r\n"
                        "WebType=General Interest\r\nPassword="
                      + password + "\r\n");
    }

    // The usual start of the window tests: count engines, a full default session, then start-up.
    std::optional<int> startWithFullSession(int count)
    {
        writeEngines(count);
        writeFullSession();
        return start();
    }

    std::optional<int> start()
    {
        startup = std::make_unique<Startup>(*settings, data);
        return startup->start();
    }

    frmMain *window() const { return startup->mainWindow(); }
    clsMain &core() const { return *startup->core(); }

    template <typename T> T *find(const QString &name) const
    {
        return window()->findChild<T *>(name);
    }

    QTemporaryDir dir;
    QString data;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<Startup> startup;
};

// Runs action on the next modal box or dialog once it is up, from the event loop.
template <typename Action> void whenModalOpens(Action action)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, action] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        }
    });
    timer->start();
}
