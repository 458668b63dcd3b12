#include "cis_file.h"
