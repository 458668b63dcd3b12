// The CIS file: loading it into the base, result lines and fields.
#pragma once
