// The plug-in's root object: offers the four meter interfaces to the host.
#include "Dv215340Plugin.h"

Dv215340Plugin::Dv215340Plugin(QObject *parent) : QObject(parent) {}
