// Resource ids of ZEVA.exe, as the client's windows use them.
#pragma once
