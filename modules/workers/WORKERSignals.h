#pragma once
// Signals of one background task. Made on the thread that builds the task
// (the GUI thread) and deleted there, whatever thread the pool ran it on.
#include <QObject>
#include <QString>
#include <QVariant>

class WORKERSignals : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void error(const QString &message);
    void result(const QVariant &value);
};
