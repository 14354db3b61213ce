// The floor of the History benchmark, a whole process: a bare QSqlQueryModel over the same
// question in a QTreeView, shown and filled, then closed.
#include <QApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTimer>
#include <QTreeView>

// Takes the data directory and a page address, runs one bound query on ledger.sqlite and lets the
// view paint at the event loop's first turn. Exit status is 0 when rows came back, 1 when there
// were none or the database did not open, and 2 for a wrong argument count.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 3)
        return 2;
    int rows = 0;
    {
        // The block ends the life of the database handle and query before removeDatabase(), which
        // needs the connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        db.setDatabaseName(QString::fromLocal8Bit(argv[1]) + QStringLiteral("/ledger.sqlite"));
        if (!db.open())
            return 1;
        QSqlQuery query(db);
        // The third column joins what is known: status 403 with "Forbidden" gives "403 Forbidden",
        // while status 0 with no failure text gives the reason alone.
        query.prepare(
            QStringLiteral("SELECT engine, outcome,"
                           " CASE WHEN http_status > 0 THEN trim(http_status || ' ' || reason)"
                           " WHEN failure = '' THEN reason WHEN reason = '' THEN failure"
                           " ELSE failure || ': ' || reason END,"
                           " decided_at, run_id, url FROM submissions WHERE url = ?"
                           " ORDER BY decided_at DESC, id DESC"));
        query.addBindValue(QString::fromLocal8Bit(argv[2]));
        query.exec();
        auto *model = new QSqlQueryModel;
        model->setQuery(std::move(query));
        auto *view = new QTreeView;
        view->setModel(model);
        view->show();
        QTimer::singleShot(0, &app, [view] {
            view->repaint();
            QApplication::quit();
        });
        QApplication::exec();
        rows = model->rowCount();
        delete view;
        delete model;
    }
    QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    return rows > 0 ? 0 : 1;
}
