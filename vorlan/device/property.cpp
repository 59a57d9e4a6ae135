/*
 * Defines the virtual destructor of Property outside its header.
 */
#include "device/property.h"

Property::~Property() = default;
