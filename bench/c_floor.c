/* The floor a run over many pages cannot go below: the least a careful C
 * program does for the same edit, with none of wexpan's checks (owners,
 * attributes, links, locks, journals, changed-meanwhile) and none of its
 * reports.
 *
 *   c_floor update START END TEXT LIST   each listed page whose blocks do not
 *                                        all hold TEXT is rewritten: its new
 *                                        text in a temporary file beside it,
 *                                        renamed over it; one syncfs at the
 *                                        end, as wexpan flushes before it ends
 *   c_floor check START END TEXT LIST    prints each listed page that would
 *                                        change, writes nothing
 *
 * LIST is a file with one page path a line. Blocks are found as wexpan finds
 * them: each START, then the first END behind it. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char *slurp(const char *path, size_t *size) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return NULL;
  struct stat st;
  if (fstat(fd, &st) != 0) { close(fd); return NULL; }
  char *bytes = malloc((size_t)st.st_size + 1);
  size_t have = 0;
  ssize_t n;
  while (bytes && (n = read(fd, bytes + have, (size_t)st.st_size + 1 - have)) > 0) have += (size_t)n;
  close(fd);
  *size = have;
  return bytes;
}

/* Appends the new text of `page` to `out` (capacity grown as needed);
 * returns 1 when it differs from the old. */
static int rebuild(const char *page, size_t size, const char *start, const char *end,
                  const char *text, char **out, size_t *outSize, size_t *cap) {
  size_t s = strlen(start), e = strlen(end), t = strlen(text), p = 0, o = 0;
  int changed = 0;
  if (*cap < size + 4096) { *cap = size * 2 + 4096; *out = realloc(*out, *cap); }
  for (;;) {
    const char *a = memmem(page + p, size - p, start, s);
    if (!a) break;
    size_t ai = (size_t)(a - page) + s;
    const char *z = memmem(page + ai, size - ai, end, e);
    if (!z) break;
    size_t zi = (size_t)(z - page);
    if (zi - ai != t || memcmp(page + ai, text, t) != 0) changed = 1;
    size_t need = o + (ai - p) + t + e;
    if (need > *cap) { *cap = need * 2; *out = realloc(*out, *cap); }
    memcpy(*out + o, page + p, ai - p); o += ai - p;
    memcpy(*out + o, text, t); o += t;
    memcpy(*out + o, end, e); o += e;
    p = zi + e;
  }
  if (o + (size - p) > *cap) { *cap = o + (size - p); *out = realloc(*out, *cap); }
  memcpy(*out + o, page + p, size - p); o += size - p;
  *outSize = o;
  return changed;
}

int main(int argc, char **argv) {
  if (argc != 6) { fprintf(stderr, "usage: c_floor update|check START END TEXT LIST\n"); return 2; }
  int update = strcmp(argv[1], "update") == 0;
  FILE *list = fopen(argv[5], "r");
  if (!list) return 2;
  char path[4096], temp[4200];
  char *out = NULL;
  size_t cap = 0, outSize;
  int last = -1;
  while (fgets(path, sizeof path, list)) {
    path[strcspn(path, "\r\n")] = 0;
    size_t size;
    char *page = slurp(path, &size);
    if (!page) continue;
    int changed = rebuild(page, size, argv[2], argv[3], argv[4], &out, &outSize, &cap);
    free(page);
    if (!changed) continue;
    if (!update) { puts(path); continue; }
    snprintf(temp, sizeof temp, "%s.floor-tmp", path);
    int fd = open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    size_t done = 0;
    ssize_t n;
    while (done < outSize && (n = write(fd, out + done, outSize - done)) > 0) done += (size_t)n;
    if (last >= 0) close(last);
    last = fd;
    rename(temp, path);
  }
  if (last >= 0) { syncfs(last); close(last); }
  fclose(list);
  return 0;
}
