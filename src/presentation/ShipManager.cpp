#include "presentation/ShipManager.h"
