/*
 * Lays out two empty slots in a horizontal splitter, above a status bar that keeps lasting and
 * passing text apart. The slots are plain widgets until something is docked into them.
 */
#include "host/app/HostMainWindow.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSplitter>
#include <QStatusBar>

HostMainWindow::HostMainWindow()
    : m_progressSlot(new QWidget), m_overviewSlot(new QWidget), m_database(new QLabel) {
    setWindowTitle(QCoreApplication::translate("HostMainWindow", "qvhost — 做账进度"));
    m_progressSlot->setObjectName(QStringLiteral("ProgressSlot"));
    m_overviewSlot->setObjectName(QStringLiteral("OverviewSlot"));
    auto *splitter = new QSplitter(Qt::Horizontal);
    // Otherwise dragging the handle far enough would hide a slot completely.
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(6);
    splitter->addWidget(m_progressSlot);
    splitter->addWidget(m_overviewSlot);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    setCentralWidget(splitter);
    statusBar()->addPermanentWidget(m_database);
    resize(1480, 760);
}

HostMainWindow::~HostMainWindow() = default;

void HostMainWindow::setDatabaseText(const QString &text) {
    m_database->setText(text);
}

void HostMainWindow::showAction(const QString &text) {
    // With no timeout given, the text stays until another message replaces it.
    statusBar()->showMessage(text);
}
