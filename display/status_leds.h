// The two indicators every device action reports on: the status light turns green after
// a success and red after a failure; the error light turns red and stays red.
#pragma once

void ShowDeviceSuccess();
void ShowDeviceFailure();
