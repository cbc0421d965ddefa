// SPDX-License-Identifier: GPL-3.0-or-later
// The link to one meter: opens it, runs its reading thread and reports its state.
#include "MeterLink.h"

#include "Cp2110Bridge.h"
#include "DmmData.h"
#include "LinkWorker.h"

#include <QCoreApplication>
#include <QMetaMethod>
#include <QMetaObject>

MeterLink::MeterLink(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<const DmmData *>("const DmmData*");
    // A plug-in's root object outlives the application; the reading thread must not.
    if (QCoreApplication *app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, &MeterLink::shutDown);
        connect(app, &QObject::destroyed, this, &MeterLink::shutDown);
    }
}

MeterLink::~MeterLink()
{
    shutDown();
}

bool MeterLink::open(std::unique_ptr<HidTransport> transport, int baudRate)
{
    close();
    Cp2110Bridge bridge(transport.get());
    if (!bridge.configure(baudRate)) {
        emit message(tr("The bridge did not accept its UART settings."));
        return false;
    }
    const QMetaMethod display = QMetaMethod::fromSignal(&MeterLink::display);
    m_worker = new LinkWorker(std::move(transport), m_sampleRate,
                              [this, display] { return isSignalConnected(display); });
    connect(m_worker, &LinkWorker::reading, this, &MeterLink::display, Qt::DirectConnection);
    // A loss reported by a link that has since been closed must not end a newer one.
    const quint64 generation = ++m_generation;
    connect(
        m_worker, &LinkWorker::lost, this,
        [this, generation] {
            if (generation != m_generation || !m_worker)
                return;
            close();
            emit message(tr("The meter was disconnected."));
        },
        Qt::QueuedConnection);
    // Queued like "closed()", so that a link reopened while open reports in order.
    QMetaObject::invokeMethod(this, &MeterLink::opened, Qt::QueuedConnection);
    m_worker->start();
    return true;
}

void MeterLink::close()
{
    if (!m_worker)
        return;
    shutDown();
    // Queued behind the readings that the worker emitted before it stopped.
    QMetaObject::invokeMethod(this, &MeterLink::closed, Qt::QueuedConnection);
}

void MeterLink::shutDown()
{
    delete m_worker;
    m_worker = nullptr;
}

void MeterLink::sendCommand(quint8 code)
{
    if (m_worker)
        m_worker->queueCommand(code);
}

void MeterLink::setSampleRate(int milliseconds)
{
    m_sampleRate = milliseconds;
    if (m_worker)
        m_worker->setSampleRate(milliseconds);
}
