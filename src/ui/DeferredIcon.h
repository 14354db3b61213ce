#pragma once

#include <QIcon>
#include <QIconEngine>

#include <functional>

// An icon made the first time something draws it or asks about it: for a picture that costs
// start-up work and may never be shown at all.
class DeferredIconEngine : public QIconEngine
{
public:
    explicit DeferredIconEngine(std::function<QIcon()> make);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString iconName() override;
    bool isNull() override;
    QIconEngine *clone() const override;

protected:
    const QIcon &icon();

private:
    std::function<QIcon()> m_make;
    QIcon m_icon;
    bool m_made = false;
};
