#pragma once
// The reading of an export window beside the window (see BesideRun).
#include "core/BesideRun.h"

class ExportBesideRun : public BesideRun {
    Q_OBJECT
public:
    using BesideRun::BesideRun;
};
