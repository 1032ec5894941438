#include "app/life_cycle.h"

int main() { return QarnTestMain(); }
