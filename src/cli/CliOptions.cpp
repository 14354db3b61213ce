/*
 * Turns the command line into a CliOptions. A QCommandLineParser splits the arguments, the table
 * from commands() says how many positionals and which options the named command takes, and then
 * the values are checked and copied into the result. Help and version are settled before any
 * command is looked up. The first fault found ends the parse with one message and Command::None. A
 * new option has to be added to the parser, to the table and, by hand, to the help text.
 */
#include "cli/CliOptions.h"

#include <QCommandLineParser>
#include <QSet>

namespace {

// One row for each command; parse() refuses whatever the row does not allow.
struct CommandName {
    const char *name;
    CliOptions::Command command;
    int positionals; // arguments after the command's name
    // Long names without their dashes, the form in which parse() looks them up.
    QSet<QString> options;
};

// Builds the table on the first call and keeps it until the program ends, so parse() can hold a
// pointer to a row.
const QList<CommandName> &commands()
{
    // Shared by run and preview, which select engines with the same options; it has to be built
    // before the list that uses it.
    static const QSet<QString> selection = {QStringLiteral("engines"), QStringLiteral("category"),
                                            QStringLiteral("web-type")};
    static const QList<CommandName> list = {
        {"run", CliOptions::Command::Run, 1,
         selection
             + QSet<QString> {QStringLiteral("password-from-env"), QStringLiteral("report-dir"),
                              QStringLiteral("retry-failed"), QStringLiteral("pages")}},
        {"preview", CliOptions::Command::Preview, 1, selection},
        {"check-key", CliOptions::Command::CheckKey, 1, {QStringLiteral("key-from-env")}},
        {"check-catalogue", CliOptions::Command::CheckCatalogue, 0, {QStringLiteral("jobs")}},
        {"update", CliOptions::Command::Update, 0, {}},
        {"pages",
         CliOptions::Command::Pages,
         1,
         {QStringLiteral("sitemap"), QStringLiteral("list"), QStringLiteral("changed"),
          QStringLiteral("json")}},
        {"new-key", CliOptions::Command::NewKey, 0, {QStringLiteral("save-to")}},
        {"history",
         CliOptions::Command::History,
         0,
         {QStringLiteral("url"), QStringLiteral("engine"), QStringLiteral("run"),
          QStringLiteral("json")}},
    };
    return list;
}

} // namespace

QString CliOptions::versionText()
{
    // QUORVANE_VERSION must be a string literal, since the compiler joins it to the text before
    // it.
    return QStringLiteral("quorvane-cli " QUORVANE_VERSION);
}

QString CliOptions::helpText()
{
    // Written by hand, as the parser's options carry no descriptions. The 8 jobs repeat the
    // default in CliOptions and the exit statuses repeat CliCommand::ExitStatus, so a change there
    // has to be made here too.
    return QStringLiteral(
        "Usage: quorvane-cli COMMAND [OPTIONS]\n"
        "Submits a site to search engines without a window, on the data of the Quorvane program.\n"
        "\n"
        "Commands:\n"
        "  run SESSION.qvr        submit the site of the session to the selected engines\n"
        "  preview SESSION.qvr    print every request (method, address, body), send nothing\n"
        "  check-key SITE-URL     check that SITE-URL/<key>.txt holds exactly the key\n"
        "  check-catalogue        ask every engine's server whether it still answers\n"
        "  update                 download fresh engine data from the update server\n"
        "  pages SESSION.qvr      list the site's pages from its sitemap or URL list\n"
        "  new-key                make a random IndexNow key\n"
        "  history                list past runs, or what each engine said (see below)\n"
        "\n"
        "Options of run and preview:\n"
        "  --engines all|random|TYPE|NAME,...\n"
        "                         the engines: every one (the default), ten at random, those of\n"
        "                         one type (engine, directory, news, freelinks), or by name\n"
        "  --category C           the site's category (default: the session's)\n"
        "  --web-type W           the site's web type (default: the session's)\n"
        "Options of run:\n"
        "  --password-from-env VAR\n"
        "                         take the password from the environment variable VAR; without\n"
        "                         it the session's password is used, or asked for on a terminal\n"
        "  --report-dir DIR       write report.html and report.txt into DIR\n"
        "                         (default: the data directory)\n"
        "  --retry-failed RUN.jsonl|RUN-ID\n"
        "                         run again the engines that failed, were stopped or were\n"
        "                         not sent in that run record, or in that run of the history\n"
        "  --pages all|changed|FILE\n"
        "                         send the site's pages (or those changed since accepted, or\n"
        "                         a file's URLs) in batches; without --engines to IndexNow\n"
        "Options of check-key:\n"
        "  --key-from-env VAR     take the key from VAR; without it the key is asked for\n"
        "Options of check-catalogue:\n"
        "  --jobs N               servers asked at once (default 8)\n"
        "Options of pages:\n"
        "  --sitemap URL          read this sitemap (http, https, file: or a path) instead\n"
        "                         of the session's; without either, robots.txt, sitemap.xml\n"
        "  --list FILE            read this file of one address a line instead\n"
        "  --changed              only the pages changed since an engine accepted them\n"
        "  --json                 print the pages as one JSON object\n"
        "Options of new-key:\n"
        "  --save-to DIR          also write DIR/<key>.txt holding the key, for upload\n"
        "Options of history:\n"
        "  --url URL              every time URL was submitted, newest first\n"
        "  --engine NAME          every submission to the engine NAME, newest first\n"
        "  --run ID               the engines of run ID in the order decided\n"
        "  --json                 print a JSON array instead of lines\n"
        "General options:\n"
        "  -h, --help             show this help\n"
        "  -v, --version          show the version\n"
        "\n"
        "Every run appends its record to runs/<start time>.jsonl in the data directory\n"
        "and is kept in the history (ledger.sqlite there).\n"
        "Ctrl+C stops a run: the report of the engines decided so far is written.\n"
        "Exit status: 0 all went well, 1 an engine failed or a check found a fault,\n"
        "2 a usage or input error.\n");
}

// The checks go from the general to the particular: syntax, command, number of arguments, options
// allowed, then values. On success error is left untouched. On failure some fields may already be
// filled, so a caller has to go by command and not by the other fields.
CliOptions CliOptions::parse(const QStringList &arguments, QString *error)
{
    CliOptions out;
    // Gives back a copy of out with the command reset, so each check can leave with a single
    // return; error may be null.
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        out.command = Command::None;
        return out;
    };

    QCommandLineParser parser;
    // Makes -jobs 4 mean --jobs 4 instead of the bundled letters j, o, b and s.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // Lets options follow the session, as in: run site.qvr --engines all.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(QStringList {QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList {QStringLiteral("v"), QStringLiteral("version")});
    // The third argument names a value, which makes the option require one; options built without
    // it, such as --json, are plain flags.
    const QCommandLineOption engines(QStringLiteral("engines"), QString(), QStringLiteral("E"));
    const QCommandLineOption category(QStringLiteral("category"), QString(), QStringLiteral("C"));
    const QCommandLineOption webType(QStringLiteral("web-type"), QString(), QStringLiteral("W"));
    const QCommandLineOption passwordEnv(QStringLiteral("password-from-env"), QString(),
                                         QStringLiteral("VAR"));
    const QCommandLineOption keyEnv(QStringLiteral("key-from-env"), QString(),
                                    QStringLiteral("VAR"));
    const QCommandLineOption reportDir(QStringLiteral("report-dir"), QString(),
                                       QStringLiteral("DIR"));
    const QCommandLineOption retry(QStringLiteral("retry-failed"), QString(),
                                   QStringLiteral("RUN"));
    const QCommandLineOption pages(QStringLiteral("pages"), QString(),
                                   QStringLiteral("all|changed|FILE"));
    const QCommandLineOption jobs(QStringLiteral("jobs"), QString(), QStringLiteral("N"));
    const QCommandLineOption sitemap(QStringLiteral("sitemap"), QString(), QStringLiteral("URL"));
    const QCommandLineOption list(QStringLiteral("list"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption changed(QStringLiteral("changed"));
    const QCommandLineOption json(QStringLiteral("json"));
    const QCommandLineOption saveTo(QStringLiteral("save-to"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption url(QStringLiteral("url"), QString(), QStringLiteral("URL"));
    const QCommandLineOption engine(QStringLiteral("engine"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption run(QStringLiteral("run"), QString(), QStringLiteral("ID"));
    parser.addOptions({help, version, engines, category, webType, passwordEnv, keyEnv, reportDir,
                       retry, pages, jobs, sitemap, list, changed, json, saveTo, url, engine, run});

    // The parser skips the first entry as the program's name, so without it the command itself
    // would be lost.
    QStringList all {QStringLiteral("quorvane-cli")};
    all += arguments;
    // parse() returns false where process() would exit the program, so an unknown option or a
    // missing value is reported like the other faults.
    if (!parser.parse(all))
        return fail(parser.errorText());

    // Comes before the command checks, so run --help works without a session. When both are given,
    // help wins over version.
    if (parser.isSet(help)) {
        out.command = Command::Help;
        return out;
    }
    if (parser.isSet(version)) {
        out.command = Command::Version;
        return out;
    }
    QStringList positionals = parser.positionalArguments();
    if (positionals.isEmpty())
        return fail(QStringLiteral("no command given (try --help)"));
    const QString name = positionals.takeFirst();
    // Points into the static table, so it stays valid after the loop.
    const CommandName *found = nullptr;
    for (const CommandName &c : commands()) {
        if (name == QLatin1String(c.name))
            found = &c;
    }
    if (!found)
        return fail(QStringLiteral("unknown command \"%1\" (try --help)").arg(name));
    // The command's name is already taken off, so run a.qvr b.qvr counts 2 and fails with: run
    // takes one SESSION.qvr, 2 given.
    if (positionals.size() != found->positionals) {
        if (found->positionals == 0)
            return fail(QStringLiteral("%1 takes no argument, \"%2\" given")
                            .arg(name, positionals.first()));
        // Among the commands with one argument, check-key takes an address; run, preview and pages
        // take a session.
        const char *what = found->command == Command::CheckKey ? "SITE-URL" : "SESSION.qvr";
        return fail(positionals.isEmpty()
                        ? QStringLiteral("%1 needs %2").arg(name, QLatin1String(what))
                        : QStringLiteral("%1 takes one %2, %3 given")
                              .arg(name, QLatin1String(what), QString::number(positionals.size())));
    }
    // The parser knows the options of all commands together, so each one given is held against the
    // command's own row here: update --jobs 4 fails with: update does not take --jobs.
    for (const QString &option : parser.optionNames()) {
        const QString longName = option == QLatin1String("h") ? QStringLiteral("help") : option;
        if (!found->options.contains(longName))
            return fail(QStringLiteral("%1 does not take --%2").arg(name, longName));
        // Flags have no values to count, so a repeated --json passes where a second --jobs is
        // refused.
        if (parser.values(option).size() > 1)
            return fail(QStringLiteral("--%1 is given more than once").arg(longName));
    }

    out.command = found->command;
    // The number of arguments was checked above, so first() has an element to return.
    if (found->positionals == 1) {
        if (out.command == Command::CheckKey)
            out.siteUrl = positionals.first();
        else
            out.session = positionals.first();
    }
    // value() gives an empty string for an option not given, and an empty field means just that. A
    // value given empty would look the same, so isSet() is needed to refuse it, here and for the
    // options below.
    out.engines = parser.value(engines);
    if (parser.isSet(engines) && out.engines.trimmed().isEmpty())
        return fail(QStringLiteral("--engines needs all, random, a type or engine names"));
    // Set only when the option is given, so an empty category on the command line still differs
    // from none at all.
    if (parser.isSet(category))
        out.category = parser.value(category);
    if (parser.isSet(webType))
        out.webType = parser.value(webType);
    // Two options share this field. The table allows the first only for run and the second only
    // for check-key, so both are never set here. The field holds the variable's name, not its
    // content.
    out.secretEnv = parser.isSet(passwordEnv) ? parser.value(passwordEnv) : parser.value(keyEnv);
    if ((parser.isSet(passwordEnv) || parser.isSet(keyEnv)) && out.secretEnv.isEmpty())
        return fail(QStringLiteral("the option needs the name of an environment variable"));
    out.reportDir = parser.value(reportDir);
    if (parser.isSet(reportDir) && out.reportDir.isEmpty())
        return fail(QStringLiteral("--report-dir needs a directory"));
    out.retryFailed = parser.value(retry);
    if (parser.isSet(retry) && out.retryFailed.isEmpty())
        return fail(QStringLiteral("--retry-failed needs a run record"));
    // Both options choose the engines, so together they would contradict each other.
    if (parser.isSet(retry) && parser.isSet(engines))
        return fail(QStringLiteral("--retry-failed and --engines cannot be given together"));
    out.pages = parser.value(pages);
    if (parser.isSet(pages) && out.pages.isEmpty())
        return fail(QStringLiteral("--pages needs all, changed or a file of URLs"));
    if (parser.isSet(pages) && parser.isSet(retry))
        return fail(QStringLiteral("--pages and --retry-failed cannot be given together"));
    // Blanks around the address are dropped, while the list's file name stays as typed, since
    // blanks can be part of a file name.
    out.sitemap = parser.value(sitemap).trimmed();
    out.list = parser.value(list);
    if (parser.isSet(sitemap) && out.sitemap.isEmpty())
        return fail(QStringLiteral("--sitemap needs a sitemap's address"));
    if (parser.isSet(list) && out.list.isEmpty())
        return fail(QStringLiteral("--list needs a file"));
    // Each of the two replaces the session's source of pages, so only one can apply.
    if (parser.isSet(sitemap) && parser.isSet(list))
        return fail(QStringLiteral("--sitemap and --list cannot be given together"));
    out.changed = parser.isSet(changed);
    out.json = parser.isSet(json);
    out.saveTo = parser.value(saveTo);
    if (parser.isSet(saveTo) && out.saveTo.isEmpty())
        return fail(QStringLiteral("--save-to needs a folder"));
    if (parser.isSet(jobs)) {
        // toInt() clears ok for text, an empty value or a number too big for an int; the range
        // then stops 0 and 257. Without --jobs the default of 8 stays.
        bool ok = false;
        out.jobs = parser.value(jobs).toInt(&ok);
        if (!ok || out.jobs < 1 || out.jobs > 256)
            return fail(QStringLiteral("--jobs needs a whole number from 1 to 256"));
    }
    out.historyUrl = parser.value(url);
    out.historyEngine = parser.value(engine);
    if ((parser.isSet(url) && out.historyUrl.isEmpty())
        || (parser.isSet(engine) && out.historyEngine.isEmpty()))
        return fail(QStringLiteral("--url and --engine need a value"));
    if (parser.isSet(run)) {
        // 0 in historyRun stands for no run asked for, so only numbers from 1 up are accepted.
        bool ok = false;
        out.historyRun = parser.value(run).toLongLong(&ok);
        if (!ok || out.historyRun < 1)
            return fail(QStringLiteral("--run needs a run number of the history"));
    }
    return out;
}
