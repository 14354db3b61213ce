/*
 * Entry point of the console program: it parses the arguments, answers help, version and usage
 * errors at once, and otherwise builds the core and one command object. The command runs inside
 * the Qt event loop, and its finished signal carries the exit status that main returns. An
 * interrupt is passed to the command, which decides how to end.
 */
#include "app/CoreDumps.h"
#include "app/clsMain.h"
#include "cli/CheckCatalogueCommand.h"
#include "cli/CheckKeyCommand.h"
#include "cli/CliConsole.h"
#include "cli/CliInterrupt.h"
#include "cli/CliOptions.h"
#include "cli/HistoryCommand.h"
#include "cli/NewKeyCommand.h"
#include "cli/PagesCommand.h"
#include "cli/PagesRunCommand.h"
#include "cli/PreviewCommand.h"
#include "cli/RunCommand.h"
#include "cli/UpdateCommand.h"

#include <QCoreApplication>
#include <QSettings>

#include <memory>

namespace {

// The caller owns the result. None, Help and Version have no case here because main returns on
// them before it builds a command.
std::unique_ptr<CliCommand> makeCommand(const CliOptions &options, clsMain &core,
                                        CliConsole &console)
{
    switch (options.command) {
    case CliOptions::Command::Run:
        // The same Run command takes two forms: a non-empty page list selects the run over pages,
        // an empty one the run for the session's site.
        if (!options.pages.isEmpty())
            return std::make_unique<PagesRunCommand>(core, console, options);
        return std::make_unique<RunCommand>(core, console, options);
    case CliOptions::Command::Preview:
        return std::make_unique<PreviewCommand>(core, console, options);
    case CliOptions::Command::CheckKey:
        return std::make_unique<CheckKeyCommand>(core, console, options);
    case CliOptions::Command::CheckCatalogue:
        return std::make_unique<CheckCatalogueCommand>(core, console, options);
    case CliOptions::Command::Update:
        return std::make_unique<UpdateCommand>(core, console);
    case CliOptions::Command::Pages:
        return std::make_unique<PagesCommand>(core, console, options);
    case CliOptions::Command::NewKey:
        return std::make_unique<NewKeyCommand>(core, console, options);
    case CliOptions::Command::History:
        return std::make_unique<HistoryCommand>(core, console, options);
    default:
        return nullptr;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    switchOffCoreDumps();
    // No window and no GLib sources to share the loop with: Qt's own Unix dispatcher turns
    // the loop around each request for less than GLib's.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
    // Must come after QT_NO_GLIB is set, because the event dispatcher is chosen while the
    // application object is constructed.
    QCoreApplication app(argc, argv);
    // The same settings store and data directory as the windows.
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvane"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANE_VERSION));

    CliConsole console;
    QString error;
    const CliOptions options = CliOptions::parse(QCoreApplication::arguments().mid(1), &error);
    switch (options.command) {
    case CliOptions::Command::None:
        console.error(QStringLiteral("quorvane-cli: ") + error);
        return 2;
    case CliOptions::Command::Help:
        console.line(CliOptions::helpText().chopped(1));
        return 0;
    case CliOptions::Command::Version:
        console.line(CliOptions::versionText());
        return 0;
    default:
        break;
    }

    CliInterrupt interrupt;
    // Finds its store through the organization and application names, so it has to be constructed
    // after both are set above.
    QSettings settings;
    clsMain core(clsMain::getDataDirectory(), settings);
    core.setFrontEnd(QStringLiteral("cli"));
    core.finishEngineDataUpdate();
    if (const auto message = core.readPreferences())
        console.error(QStringLiteral("quorvane-cli: ") + *message);
    core.display();

    // Declared after the console and the core, so it is destroyed before them; the command is
    // built with references to both.
    const std::unique_ptr<CliCommand> command = makeCommand(options, core, console);
    QObject::connect(command.get(), &CliCommand::finished, &app,
                     [](int status) { QCoreApplication::exit(status); });
    QObject::connect(&interrupt, &CliInterrupt::interrupted, command.get(), &CliCommand::interrupt);
    // Queued, so start() runs only once exec() is turning the loop. A command that finished inside
    // a direct call would ask for the exit before the loop existed, and exec() would then wait on
    // with nothing left to end it.
    QMetaObject::invokeMethod(command.get(), &CliCommand::start, Qt::QueuedConnection);
    return QCoreApplication::exec();
}
