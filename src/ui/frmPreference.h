#pragma once

#include <QDialog>

class clsMain;

// The preferences dialog: proxy mode, proxy server and time-out. Modal; OK stores and applies.
class frmPreference : public QDialog
{
    Q_OBJECT
public:
    explicit frmPreference(clsMain &core, QWidget *parent = nullptr);

private:
    [[maybe_unused]] clsMain &m_core;
};
