// bench/web/options.mjs: the measuring scripts' command lines, "--name value" pairs over defaults.
export function parse(defaults, usage) {
  const options = { ...defaults };
  const args = process.argv.slice(2);
  for (let i = 0; i < args.length; i += 2) {
    const name = args[i].replace(/^--/, '');
    if (!args[i].startsWith('--') || !(name in options) || args[i + 1] === undefined) {
      console.error(`usage: ${usage}`);
      process.exit(2);
    }
    options[name] = args[i + 1];
  }
  return options;
}

// What the engines are opened with (bench/web/engines.mjs's open) from the options both scripts
// take: --throttle, --window WxH and --webkit-args.
export function engineOptions(options) {
  const [width, height] = options.window.split('x').map(Number);
  return {
    throttle: Number(options.throttle), width, height,
    webkitArgs: options['webkit-args'].split(' ').filter(Boolean),
  };
}
