#pragma once

#include "platform/print/CaptureSink.h"

#include <QStringList>

// What a printed page must never show, read from its page dump: anything
// drawn outside the printable area (the margins the report set on its
// first page), and two texts drawn over each other. One line per fault,
// naming the page and what was drawn; empty when the report is sound.
QStringList PrintedPageFaults(const TCaptureSink::Report &report);
