#include "kv32_ini.h"
