#include "app/main_test.h"

int main() { return QarnTestMain(); }
