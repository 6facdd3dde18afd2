#include "Art.h"
namespace artgen { void addPanels (Pictures&) {} }
