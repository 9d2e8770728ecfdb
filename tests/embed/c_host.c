/* SPDX-License-Identifier: Apache-2.0 */
/* A host written in C: the store chosen without chdir, a halt received by
 * the host's own handler, the runtime's warnings read back.
 *
 *   c-host warn STORE_DIR      a band before the prepare call warns
 *   c-host halt DAMAGED_DIR    the handler gets the halt and ends with 42
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <velmor/velmor.h>

static void OnHalt(int32_t status, const char* text, void* data) {
  printf("%s: halt %d %s\n", (const char*)data, (int)status, text);
  fflush(stdout);
  exit(42);
}

int main(int argc, char** argv) {
  int32_t counter = 0;
  char field[32];
  int32_t i;
  if (argc != 3) return 1;
  if (VelmorSetStoreDirectory(argv[2]) != 0) return 2;
  memset(field, ' ', sizeof field);
  if (strcmp(argv[1], "halt") == 0) {
    VelmorSetHaltHandler(OnHalt, "c-host");
    RDREADTOREPORT(NULL, VELMOR_ACTION_PREPARE, 0, 0, &counter, field, (int32_t)sizeof field);
    printf("no halt\n");
    return 0;
  }
  printf("result %d\n", RDREADTOREPORT(NULL, VELMOR_ACTION_PAGE_HEADER, 0, 2, &counter, field,
                                       (int32_t)sizeof field));
  for (i = 0; i < VelmorWarningCount(); ++i) printf("warning: %s\n", VelmorWarningText(i));
  VelmorClearWarnings();
  printf("after clearing %d, %s\n", VelmorWarningCount(), VelmorWarningText(0) ? "text" : "null");
  return 0;
}
