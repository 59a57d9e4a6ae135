// The component of this build as the tests reach it: the shared loader's interface to
// <build>/lib/libvorlan.so.
#pragma once

#include "vorlan_loader/component_api.h"

using ComponentApi = vorlan_loader::ComponentApi;

// Loaded on first use and kept: the component's static objects register classes and must
// not run twice. A library that cannot be loaded fails the test and ends the program, since
// no test can go on without it.
const ComponentApi& LoadedComponent();
