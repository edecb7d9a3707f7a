#pragma once

#include "listframe/BaseListFrame.h"

// Hears every change of the bound dataset: a load, a rebinding, a filter pass, a deletion.
class TBaseListFrame::CountsLink : public TDataLink {
public:
    explicit CountsLink(TBaseListFrame *frame) : m_frame(frame) {}
    void activeChanged() override { m_frame->countsChanged(); }
    void dataSetChanged() override { m_frame->countsChanged(); }

private:
    TBaseListFrame *m_frame;  // Not owned: the frame owns this link.
};
