// A second start-up floor, to explain the first: a program on QtWidgets alone that shows the
// form the main window opens with (a menu bar, two tabs, 17 labelled fields filled as a session
// fills them, the buttons and a status bar) and ends at the event loop's first turn, as the
// program does under QUORVANE_EXIT_WHEN_SHOWN. What the program costs beyond it is the
// program's own; what it costs beyond minimal_window is Qt's fonts, widgets and painting.
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct Field {
    const char *caption;
    const char *value;
};

const Field kFields[] = {
    {"Site Title:", "Tom's Garden & Tools"},
    {"URL:", "http://www.site.example/garden/"},
    {"Keywords:", "garden,tools,seeds"},
    {"Category:", "Arts"},
    {"Your Full Name:", "Tom Gardener"},
    {"Contact Email:", "tom@site.example"},
    {"Company:", "Garden Ltd"},
    {"Address:", "1 High Street"},
    {"City/Town:", "Leeds"},
    {"Postcode:", "LS1 1AA"},
    {"State:", "Yorkshire"},
    {"Country:", "United Kingdom"},
    {"Phone:", "0113 000"},
    {"Fax:", "0113 001"},
    {"Description:", "Tools and seeds for every garden."},
    {"Web Type:", "General Interest"},
    {"Password:", ""},
};

QWidget *control(int i, QWidget *page)
{
    const QString value = QString::fromUtf8(kFields[i].value);
    if (i == 3 || i == 11 || i == 15) {
        auto *box = new QComboBox(page);
        box->setEditable(true);
        box->setEditText(value);
        return box;
    }
    if (i == 14) {
        auto *text = new QPlainTextEdit(value, page);
        text->setFixedHeight(70);
        return text;
    }
    auto *edit = new QLineEdit(value, page);
    if (i == 16)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget *form()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    int row = 0;
    int column = 0;
    for (int i = 0; i < int(std::size(kFields)); ++i) {
        QWidget *field = control(i, page);
        auto *label = new QLabel(QString::fromUtf8(kFields[i].caption), page);
        label->setBuddy(field);
        if (i <= 7 || i == 14) {
            field->setMinimumWidth(page->fontMetrics().averageCharWidth() * 56);
            grid->addWidget(label, row, 0);
            grid->addWidget(field, row++, 1, 1, 3);
        } else {
            grid->addWidget(label, row, column);
            grid->addWidget(field, row, column + 1);
            column = column == 0 ? 2 : 0;
            if (column == 0)
                ++row;
        }
    }
    return page;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.menuBar()->addMenu(QStringLiteral("&File"))->addAction(QStringLiteral("&Open"));
    window.menuBar()->addMenu(QStringLiteral("&Help"))->addAction(QStringLiteral("&About"));
    auto *central = new QWidget;
    window.setCentralWidget(central);
    auto *tabs = new QTabWidget(central);
    tabs->addTab(form(), QStringLiteral("Web Site Description"));
    tabs->addTab(new QWidget, QStringLiteral("Search Engines Selection"));
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(tabs);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QPushButton(QStringLiteral("&Exit")));
    buttons->addStretch(1);
    buttons->addWidget(new QPushButton(QStringLiteral("&Next >>")));
    buttons->addWidget(new QPushButton(QStringLiteral("&Start Submit")));
    layout->addLayout(buttons);
    window.statusBar()->addWidget(new QLabel, 1);
    window.show();
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    return QApplication::exec();
}
