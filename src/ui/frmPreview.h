#pragma once

#include <QWidget>

class clsMain;
class QPlainTextEdit;
class QPushButton;
struct SiteProfile;

// The read-only preview of the selected engines' requests, as a run started now would send
// them, the password shown as *****; the text can be copied to the clipboard.
class frmPreview : public QWidget
{
    Q_OBJECT
public:
    frmPreview(clsMain &core, const SiteProfile &profile, QWidget *parent = nullptr);

private:
    QPlainTextEdit *txtPreview;
    QPushButton *cmdCopy;
    QPushButton *cmdClose;
};
