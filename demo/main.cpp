/*
 * Hands control to the demo's run and returns its exit status.
 */
#include "demo/demo.h"

int main(void) {
  return demo_main();
}
