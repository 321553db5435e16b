// Fixes of emscripten 3.1.6's file system calls for the node build, linked
// with --js-library. fcntl F_DUPFD (the channels' copy of standard output)
// opens the file again by its path, which NODERAWFS's standard streams do
// not have: here a copy is another descriptor of the same open file, one
// position, closed with its last descriptor. fstat(2) looks the open file's
// path up again, which is empty for the standard streams and gone after a
// rename: here it asks node about the open descriptor itself.
mergeInto(LibraryManager.library, {
  $klovetDup__deps: ['$FS'],
  $klovetDup: function(stream, fdStart, fdEnd) {
    if (!FS.klovetClosePatched) {
      FS.klovetClosePatched = true;
      var close = FS.close;
      FS.close = function(s) {
        var d = s.klovetOpenFile;
        if (d && d.refs > 1) {
          if (FS.isClosed(s)) throw new FS.ErrnoError({{{ cDefine('EBADF') }}});
          d.refs--;
          FS.closeStream(s.fd);
          s.fd = null;
          return;
        }
        return close(s);
      };
    }
    var share = function(s, d) {
      Object.defineProperty(s, 'position', {
        get: function() { return d.position; },
        set: function(v) { d.position = v; },
        configurable: true, enumerable: true
      });
      s.klovetOpenFile = d;
    };
    var d = stream.klovetOpenFile;
    if (!d) {
      d = {refs: 1, position: stream.position};
      share(stream, d);
    }
    var copy = FS.createStream(stream, fdStart, fdEnd);
    share(copy, d);
    d.refs++;
    return copy.fd;
  },
  __syscall_dup__deps: ['$klovetDup'],
  __syscall_dup: function(fd) {
    try {
      return klovetDup(SYSCALLS.getStreamFromFD(fd), 0);
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },
  __syscall_dup3__deps: ['$klovetDup'],
  __syscall_dup3: function(fd, suggestFD, flags) {
    try {
      var old = SYSCALLS.getStreamFromFD(fd);
      if (old.fd === suggestFD) return -{{{ cDefine('EINVAL') }}};
      var suggest = FS.getStream(suggestFD);
      if (suggest) FS.close(suggest);
      return klovetDup(old, suggestFD, suggestFD);
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },
  __syscall_fstat64__deps: ['$FS'],
  __syscall_fstat64: function(fd, buf) {
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      return SYSCALLS.doStat(function(path) {
        if (ENVIRONMENT_IS_NODE && stream.nfd !== undefined && !stream.stream_ops)
          return require('fs').fstatSync(stream.nfd);
        if (stream.node && stream.node.node_ops && stream.node.node_ops.getattr)
          return stream.node.node_ops.getattr(stream.node);
        return FS.stat(path);
      }, stream.path, buf);
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },
  __syscall_fcntl64__deps: ['$setErrNo', '$klovetDup'],
  __syscall_fcntl64: function(fd, cmd, varargs) {
    SYSCALLS.varargs = varargs;
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      switch (cmd) {
        case {{{ cDefine('F_DUPFD') }}}:
        case 1030: /* F_DUPFD_CLOEXEC */ {
          var arg = SYSCALLS.get();
          if (arg < 0) return -{{{ cDefine('EINVAL') }}};
          return klovetDup(stream, arg);
        }
        case {{{ cDefine('F_GETFD') }}}:
        case {{{ cDefine('F_SETFD') }}}:
          return 0;
        case {{{ cDefine('F_GETFL') }}}:
          return stream.flags;
        case {{{ cDefine('F_SETFL') }}}: {
          var arg = SYSCALLS.get();
          stream.flags |= arg;
          return 0;
        }
        case {{{ cDefine('F_GETLK') }}}: {
          var arg = SYSCALLS.get();
          {{{ makeSetValue('arg', C_STRUCTS.flock.l_type, cDefine('F_UNLCK'), 'i16') }}};
          return 0;
        }
        case {{{ cDefine('F_SETLK') }}}:
        case {{{ cDefine('F_SETLKW') }}}:
          return 0;
        case {{{ cDefine('F_GETOWN_EX') }}}:
        case {{{ cDefine('F_SETOWN') }}}:
          return -{{{ cDefine('EINVAL') }}};
        case {{{ cDefine('F_GETOWN') }}}:
          setErrNo({{{ cDefine('EINVAL') }}});
          return -1;
        default:
          return -{{{ cDefine('EINVAL') }}};
      }
    } catch (e) {
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return -e.errno;
    }
  },
});
