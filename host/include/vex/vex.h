// The host's common services, all in one include.
#pragma once

#include "vex/controllers.h"
#include "vex/errors.h"
#include "vex/persist.h"
#include "vex/platform.h"
#include "vex/strings.h"
#include "vex/timing.h"
#include "vex/trace.h"
#include "vex/translate.h"
#include "vex/xml_object.h"
#include "vex/xmldef.h"
