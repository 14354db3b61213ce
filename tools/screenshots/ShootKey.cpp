/*
 * Replaces the catalogue with a single IndexNow engine, selects it, starts a run and photographs
 * the key file question that the run raises. The picture is taken inside the box answerer, which
 * the program calls in place of showing its own box. The window, the selection and the catalogue
 * file are shared with the caller, and the server behind siteUrl must stay alive throughout.
 */
#include "ShootKey.h"
#include "ShootKit.h"

#include "app/clsMain.h"
#include "ui/Prompt.h"
#include "ui/frmMain.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

bool shootKeyQuestion(frmMain &window, clsMain &core, const QString &dataDirectory,
                      const QByteArray &siteUrl, const QString &out, const Shooter &shoot)
{
    const QByteArray engines = "\"IndexNow Search\",\"UK\",\"engine\",\"N\",\"GET\",\"" + siteUrl
        + "indexnow\",\"url=<url>&key=<password>\"\r\n";
    QFile file(dataDirectory + QStringLiteral("engqvr.dat"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(engines) != engines.size())
        return false;
    file.close();

    window.show();
    auto *step = find<QPushButton>(&window, "Command1_1");
    // The button reads Next on the profile tab; on another tab this click goes back there, so that
    // the later click moves forward with the new catalogue.
    if (step->text() != QLatin1String("&Next >>"))
        step->click();
    find<QLineEdit>(&window, "txtURL")->setText(QString::fromLatin1(siteUrl));
    find<QLineEdit>(&window, "txtPassword")->setText(QStringLiteral("4f78cdfd3ffa143e1166"));
    core.selection().clearSelection();
    core.loadEngines(window.profile().Category, window.profile().WebType);
    step->click();
    find<QPushButton>(&window, "cmdSelect_1")->click();
    if (core.selection().selectedCount() != 1)
        return false;

    // The box as the program shows it, taken before it is answered.
    bool asked = false;
    bool ok = false;
    Prompt::setBoxAnswerer([&](const Prompt::Box &box) {
        // Other boxes may come up before the key question; they are accepted so that the run gets
        // as far as asking it.
        if (!box.text.startsWith(QLatin1String("The key file")))
            return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
        const std::unique_ptr<QMessageBox> dialog = Prompt::newDialog(box, &window);
        dialog->show();
        ok = shoot(out + QStringLiteral("key-question.png"), {dialog.get()});
        asked = true;
        return QMessageBox::Cancel;
    });
    find<QPushButton>(&window, "Command1_0")->click();
    QElapsedTimer waited;
    waited.start();
    // The question may come after the click has returned, so events are processed for up to ten
    // seconds. If it never comes, ok is still false.
    while (!asked && waited.elapsed() < 10000)
        settle(50);
    // The answerer above holds references to this function's locals, so it must be replaced before
    // the return.
    Prompt::setBoxAnswerer([](const Prompt::Box &box) {
        return box.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    return ok;
}
