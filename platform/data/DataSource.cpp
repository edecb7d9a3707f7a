/*
 * Connects datasets to their listeners and forwards events from one to the other. A source and a
 * link each hold a pointer to the other, so whichever dies first removes itself from the other's
 * list. The two scope classes at the end change a dataset's state on construction and undo it on
 * destruction.
 */
#include <algorithm>

#include "platform/data/DataSet.h"

namespace {

template <typename T>
void eraseValue(std::vector<T *> &list, T *value) {
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

template <typename T>
bool contains(const std::vector<T *> &list, T *value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

TDataLink::~TDataLink() {
    for (TDataSource *source : m_linkedSources)
        eraseValue(source->m_links, this);
}

TDataSource::TDataSource() = default;

TDataSource::~TDataSource() {
    if (m_dataSet)
        m_dataSet->detachSource(this);
    for (TDataLink *link : m_links)
        eraseValue(link->m_linkedSources, this);
}

void TDataSource::setDataSet(TDataSet *dataSet) {
    if (dataSet == m_dataSet)
        return;
    if (m_dataSet)
        m_dataSet->detachSource(this);
    // Switched and attached before the broadcast, so a link that asks for DataSet() in its handler
    // sees the new one, or null.
    m_dataSet = dataSet;
    if (m_dataSet)
        m_dataSet->attachSource(this);
    broadcast([](TDataLink *link, int) { link->activeChanged(); }, 0);
}

void TDataSource::addLink(TDataLink *link) {
    // Both lists are filled together and without duplicates, so a link hears each event once per
    // source.
    if (!link || contains(m_links, link))
        return;
    m_links.push_back(link);
    link->m_linkedSources.push_back(this);
}

void TDataSource::removeLink(TDataLink *link) {
    if (!link)
        return;
    eraseValue(m_links, link);
    eraseValue(link->m_linkedSources, this);
}

void TDataSource::dataSetDestroyed() {
    // No detachSource here: the dataset is being destroyed and has already emptied its own list.
    m_dataSet = nullptr;
    broadcast([](TDataLink *link, int) { link->activeChanged(); }, 0);
}

// A link may remove itself or others while it is told: walk a copy and skip the removed.
void TDataSource::broadcast(void (*call)(TDataLink *, int), int arg) {
    const std::vector<TDataLink *> links = m_links;
    for (TDataLink *link : links)
        if (contains(m_links, link))
            call(link, arg);
}

TDisableControlsGuard::TDisableControlsGuard(TDataSet *dataSet) : m_dataSet(dataSet) {
    if (m_dataSet)
        m_dataSet->DisableControls();
}

TDisableControlsGuard::~TDisableControlsGuard() {
    if (m_dataSet)
        m_dataSet->EnableControls();
}

// The record number is read before the cursor moves; -1, for no current record, is turned into
// position 0 on the way back.
TActiveRecordScope::TActiveRecordScope(TDataSet &dataSet, std::int64_t recNo)
    : m_dataSet(dataSet), m_saved(dataSet.RecNo()) {
    m_dataSet.setActiveRecordSilently(recNo);
}

TActiveRecordScope::~TActiveRecordScope() {
    try {
        m_dataSet.setActiveRecordSilently(m_saved > 0 ? m_saved : 0);
    } catch (...) {
        // The dataset was closed or shrunk while the scope was open: nothing to restore.
    }
}
